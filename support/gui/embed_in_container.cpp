#include "support/gui/embed_in_container.h"

#include <QLayout>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWidget>

namespace tarvel {

void embed_in_container(QWidget* content, QWidget* container) {
    if (auto* main_window = qobject_cast<QMainWindow*>(container)) {
        main_window->setCentralWidget(content);
    } else if (container) {
        if (!container->layout()) {
            auto* fill = new QVBoxLayout(container);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        container->layout()->addWidget(content);
    }
}

}  // namespace tarvel
