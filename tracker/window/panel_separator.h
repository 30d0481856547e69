#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

namespace tarvel::kestrow {

// The narrow strip beside the information panel that resizes it: pressing the left button
// starts a drag, every movement with the button held reports the pointer's screen position,
// releasing ends it. The pointer shows a horizontal double arrow over it. User-interface thread.
class PanelSeparator : public QWidget {
    Q_OBJECT
  public:
    explicit PanelSeparator(QWidget* parent = nullptr);

    std::function<void()> on_press;
    std::function<void(QPoint global_pos)> on_drag;
    std::function<void()> on_release;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tarvel::kestrow
