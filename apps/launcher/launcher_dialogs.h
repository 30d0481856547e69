#pragma once

#include <QString>

class QWidget;

namespace tarvel::launcher {

// The launcher's dialogs and its one hand-over to the desktop (the browser), behind one
// interface, so that tests answer them without a modal loop. UI thread.
class LauncherDialogs {
  public:
    virtual ~LauncherDialogs() = default;
    virtual void show_error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void show_info(QWidget* parent, const QString& title, const QString& text) = 0;
    // A yes/no question; true for Yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // Opens a web address in the user's browser; false when the desktop could not.
    virtual bool open_in_browser(const QString& url) = 0;
};

// The real dialogs: message boxes and the desktop's browser.
class MessageBoxDialogs final : public LauncherDialogs {
  public:
    void show_error(QWidget* parent, const QString& title, const QString& text) override;
    void show_info(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    bool open_in_browser(const QString& url) override;
};

}  // namespace tarvel::launcher
