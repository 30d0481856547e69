#pragma once

#include <QGroupBox>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace tarvel::kestrow {

class UDPReceiver;

// The stripe's "Recording" group: ARM makes the receiver start recording by itself with the
// first data that arrives, REC starts and stops a recording at once, and a small status says
// which state is on. The buttons follow the receiver: the armed start, which the receiver's
// thread makes, shows on the next refresh (sync_with_receiver).
//
// It knows the map only through the receiver it is handed, which may be replaced; the access
// gives nothing while the receiver is busy elsewhere, and a press then does nothing.
// User-interface thread only.
class RecordingControls : public QGroupBox {
    Q_OBJECT
  public:
    using ReceiverAccess = std::function<std::shared_ptr<UDPReceiver>()>;

    RecordingControls(QWidget* parent, ReceiverAccess receiver);

    // ARM: arms or disarms. Nothing while a recording runs.
    void toggle_arm_recording();
    // REC: starts or stops a recording. Nothing while armed.
    void toggle_csv_logging();
    // The refresh: an armed recording the receiver started is shown as recording; a state the
    // receiver no longer has (a new receiver after Connect) goes back to ready.
    void sync_with_receiver();

    bool armed() const { return armed_; }
    bool recording() const { return recording_; }
    const QString& status_color() const { return status_color_; }

  private:
    // How a button looks: background, text, raised or sunken, enabled.
    struct Look {
        const char* background;
        const char* text;
        bool sunken;
        bool enabled;
    };
    static void set_look(QPushButton* button, const Look& look);
    void set_status(const QString& text, const QString& colour);
    void show_ready();
    void show_armed();
    // `armed_start`: the receiver began it on the first data, and ARM reads as after arming.
    void show_recording(bool armed_start);

    ReceiverAccess receiver_;
    QPushButton* arm_button_ = nullptr;
    QPushButton* rec_button_ = nullptr;
    QLabel* status_label_ = nullptr;
    QString status_color_;
    bool armed_ = false;
    bool recording_ = false;
};

}  // namespace tarvel::kestrow
