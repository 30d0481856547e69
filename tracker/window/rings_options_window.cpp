#include "tracker/window/rings_options_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tracker/window/char_width.h"

namespace tarvel::kestrow {

namespace {

// Widths in characters of the row labels and the entries.
constexpr int LABEL_CHARS = 16;
constexpr int ENTRY_CHARS = 8;
constexpr int MARGIN_PX = 12;
// Room for a field's frame beside its characters.
constexpr int FIELD_PADDING_PX = 8;

}  // namespace

RingsOptionsWindow::RingsOptionsWindow(QWidget* owner, const RangeRingSettings& current,
                                       ApplyHandler on_apply)
    : QWidget(owner, Qt::Window), on_apply_(std::move(on_apply)) {
    setObjectName("rings_options_window");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Range Rings");
    resize(RINGS_OPTIONS_WINDOW_WIDTH, RINGS_OPTIONS_WINDOW_HEIGHT);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(MARGIN_PX, MARGIN_PX, MARGIN_PX, MARGIN_PX);

    show_checkbox_ = new QCheckBox("Show range rings", this);
    show_checkbox_->setObjectName("rings_show_checkbox");
    column->addWidget(show_checkbox_);

    const auto add_row = [&](const char* text, const char* name) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(text, this);
        label->setFixedWidth(chars_width(label, LABEL_CHARS) + FIELD_PADDING_PX);
        auto* entry = new QLineEdit(this);
        entry->setObjectName(name);
        entry->setFixedWidth(chars_width(entry, ENTRY_CHARS) + FIELD_PADDING_PX);
        row->addWidget(label);
        row->addWidget(entry);
        row->addStretch(1);
        column->addLayout(row);
        return entry;
    };
    interval_entry_ = add_row("Interval (NM):", "rings_interval_entry");
    count_entry_ = add_row("Number of rings:", "rings_count_entry");

    auto* hint = new QLabel(
        QString::fromUtf8("Default: 6 rings every 10 NM (10–60).\nUse 5 NM for tighter vectoring."),
        this);
    hint->setObjectName("rings_hint_label");
    hint->setStyleSheet("color: gray;");
    column->addWidget(hint);

    apply_button_ = new QPushButton("Apply", this);
    apply_button_->setObjectName("rings_apply_button");
    connect(apply_button_, &QPushButton::clicked, this, [this] { apply(); });
    column->addWidget(apply_button_, 0, Qt::AlignLeft);
    column->addStretch(1);

    show_settings(current);
}

void RingsOptionsWindow::show_settings(const RangeRingSettings& settings) {
    show_checkbox_->setChecked(settings.enabled);
    interval_entry_->setText(QString::fromStdString(ring_distance_text(settings.interval_nm)));
    count_entry_->setText(QString::number(settings.count));
}

void RingsOptionsWindow::apply() {
    const RangeRingSettings settings =
        read_range_ring_settings(show_checkbox_->isChecked(), interval_entry_->text().toStdString(),
                                 count_entry_->text().toStdString());
    show_settings(settings);
    if (on_apply_) {
        on_apply_(settings);
    }
}

void RingsOptionsWindow::raise_window() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

}  // namespace tarvel::kestrow
