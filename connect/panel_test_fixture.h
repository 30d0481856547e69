#pragma once

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "connect/tarvel_client_gui.h"
#include "support/config_utils.h"
#include "support/testing/temp_dir.h"

#include <ostream>

// Readable failure messages for the log lines the tests compare.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvel::testing {

// A Connect panel in a window of its own, reading its configuration from a temporary program
// folder that the test may fill before calling make_panel.
class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override { set_base_dir_for_testing(dir.path().string()); }
    void TearDown() override {
        panel = nullptr;
        window.reset();
        set_base_dir_for_testing(std::nullopt);
    }

    // The panel's settings in tests: the monitor and a client's own data source on a port of
    // the system's choosing, never the simulator's well-known one.
    static TarvelClientGUISettings test_settings() {
        TarvelClientGUISettings settings;
        settings.aerofly_port = 0;
        return settings;
    }

    TarvelClientGUI& make_panel(TarvelClientGUISettings settings = test_settings()) {
        window = std::make_unique<QWidget>();
        panel = new TarvelClientGUI(window.get(), nullptr, {}, {}, settings);
        return *panel;
    }

    // The log's lines without their "[HH:MM:SS] " prefix.
    QStringList log_messages() const {
        QStringList messages;
        for (const QString& line : panel->status_text->toPlainText().split('\n')) {
            messages << line.mid(11);
        }
        return messages;
    }

    // The log's lines from the next one on, after the call.
    qsizetype log_mark() const { return log_messages().size(); }
    QStringList log_since(qsizetype mark) const { return log_messages().mid(mark); }

    TempDir dir;
    std::unique_ptr<QWidget> window;
    TarvelClientGUI* panel = nullptr;
};

}  // namespace tarvel::testing
