#pragma once

#include <QColor>
#include <QWidget>

namespace tarvel {

// How an indicator dot looks in one state, and the text beside it when no message is given.
struct IndicatorLook {
    const char* fill;
    const char* outline;
    const char* default_text;
};

// Server indicator: green "Connected" or red "Disconnected".
IndicatorLook server_indicator_look(bool connected);
// Server indicator while the service answers but does not take the reports: amber.
IndicatorLook server_indicator_warning_look();
// Simulator indicator: green "Receiving data" or grey "No data".
IndicatorLook simulator_indicator_look(bool receiving);

// A 20 by 20 pixel area with one filled circle, the dot of a status indicator.
class StatusDot : public QWidget {
    Q_OBJECT
  public:
    explicit StatusDot(QWidget* parent = nullptr);

    // Replaces the circle's colours and redraws it.
    void set_colors(const QColor& fill, const QColor& outline);
    QColor fill_color() const { return fill_; }
    QColor outline_color() const { return outline_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor fill_{"#888888"};
    QColor outline_{"#666666"};
};

}  // namespace tarvel
