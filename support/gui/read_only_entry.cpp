#include "support/gui/read_only_entry.h"

#include <QLineEdit>
#include <QPalette>

namespace tarvel {

void show_as_read_only(QLineEdit* entry) {
    entry->setReadOnly(true);
    entry->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = entry->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    entry->setPalette(palette);
}

}  // namespace tarvel
