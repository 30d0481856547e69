#include "tracker/window/target_settings_section.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "support/text.h"
#include "tracker/window/char_width.h"

namespace tarvel::kestrow {

namespace {

constexpr int ENTRY_CHARS = 8;

const char* row_label(TargetKey key) {
    switch (key) {
        case TargetKey::ground_speed_kts:
            return "Speed (kts):";
        case TargetKey::heading_deg:
            return "Heading (\u00b0):";
        case TargetKey::vertical_speed_ft_min:
            return "VS (ft/min):";
        case TargetKey::altitude_ft:
            break;
    }
    return "Altitude (ft):";
}

size_t index_of(TargetKey key) {
    for (size_t i = 0; i < TARGET_KEYS.size(); ++i) {
        if (TARGET_KEYS[i] == key) {
            return i;
        }
    }
    return 0;
}

}  // namespace

TargetSettingsSection::TargetSettingsSection(QWidget* parent, const std::string& icao_address,
                                             const TargetBook& targets, Handlers handlers)
    : QGroupBox("Target Settings", parent),
      icao_address_(icao_address),
      handlers_(std::move(handlers)) {
    setObjectName("target_settings");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    // The labels' column is as wide as the longest label (about 12 characters), so that the
    // section still fits a panel dragged to its narrowest.
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(6);
    for (size_t i = 0; i < TARGET_KEYS.size(); ++i) {
        const TargetKey key = TARGET_KEYS[i];
        auto* label = new QLabel(row_label(key), this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* entry = new QLineEdit(this);
        entry->setObjectName(QString("target_") + target_field_key(key));
        entry->setFixedWidth(chars_width(entry, ENTRY_CHARS) + 12);
        if (const std::optional<int> value = targets.target(icao_address_, key)) {
            entry->setText(QString::number(*value));
        }
        connect(entry, &QLineEdit::returnPressed, this, [this, key] {
            if (handlers_.set_target) {
                handlers_.set_target(key, entries_[index_of(key)]->text().toStdString());
            }
        });
        rows->addWidget(label, int(i), 0);
        rows->addWidget(entry, int(i), 1, Qt::AlignLeft);
        entries_[i] = entry;
    }
    rows->setColumnStretch(2, 1);
    column->addLayout(rows);

    auto* assign = new QPushButton("Assign Targets", this);
    assign->setObjectName("assign_targets_button");
    auto* clear = new QPushButton("Clear All Targets", this);
    clear->setObjectName("clear_all_targets_button");
    for (QPushButton* button : {assign, clear}) {
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(button);
    }
    connect(assign, &QPushButton::clicked, this, [this] {
        if (handlers_.assign_targets) {
            handlers_.assign_targets();
        }
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        if (handlers_.clear_all_targets) {
            handlers_.clear_all_targets();
        }
    });

    message_ = new QLabel(this);
    message_->setObjectName("target_message");
    message_->setWordWrap(true);
    message_->setStyleSheet("color: red;");
    message_->hide();
    column->addWidget(message_);
}

QLineEdit* TargetSettingsSection::entry(TargetKey key) const {
    return entries_[index_of(key)];
}

std::string TargetSettingsSection::entry_text(TargetKey key) const {
    return trim(entry(key)->text().toStdString());
}

std::optional<TargetKey> TargetSettingsSection::focused_entry() const {
    const QWidget* focused = QApplication::focusWidget();
    for (size_t i = 0; i < TARGET_KEYS.size(); ++i) {
        if (focused && entries_[i] == focused) {
            return TARGET_KEYS[i];
        }
    }
    return std::nullopt;
}

void TargetSettingsSection::show_message(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

QString TargetSettingsSection::message() const {
    return message_->text();
}

}  // namespace tarvel::kestrow
