#pragma once

#include <QLabel>

namespace tarvel {

// A one-line label for status texts of any length: text() keeps the whole text, the label
// shows as much as fits, cut with "…" at the end, and its tooltip holds the whole text. A long
// message (an HTTP client's description of a failure) never wraps, never pushes the column
// down and never widens it.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // Replaces the text and the tooltip.
    void set_full_text(const QString& text);
    // What the label shows at its current width.
    QString shown_text() const;

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarvel
