#include "apps/launcher/launcher_dialogs.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace tarvel::launcher {

void MessageBoxDialogs::show_error(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

void MessageBoxDialogs::show_info(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

bool MessageBoxDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

bool MessageBoxDialogs::open_in_browser(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

}  // namespace tarvel::launcher
