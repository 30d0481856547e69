#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tracker/window/traffic_list_rows.h"

class QModelIndex;
class QPushButton;
class QTreeView;

namespace tarvel::kestrow {

class TrafficListModel;

// The list window's size in pixels (not scaled), and the time between two refreshes.
inline constexpr const char* TRAFFIC_LIST_WINDOW_SIZE = "600x400";
inline constexpr int TRAFFIC_LIST_WINDOW_WIDTH = 600;
inline constexpr int TRAFFIC_LIST_WINDOW_HEIGHT = 400;
inline constexpr int TRAFFIC_LIST_REFRESH_MS = 2000;

// The "Traffic List" window: a table of all current traffic, one row per aircraft in order of
// ICAO address, refreshed every two seconds and on "Update". A double-click on a row selects
// that aircraft on the map; Shift+Right and Shift+Left step the selection as in the map window.
//
// It knows the map only through three functions: where its rows come from, what selecting an
// aircraft does, and what a cycling key does. Its one refresh timer belongs to it, so each
// window runs exactly one refresh chain, which ends when the window closes.
// User-interface thread only.
class TrafficListWindow : public QWidget {
    Q_OBJECT
  public:
    using RowSource = std::function<std::vector<TrafficListRow>()>;
    // A double-click chose this aircraft.
    using SelectHandler = std::function<void(const std::string& icao_address)>;
    // A cycling key (+1 or -1) was pressed in the window; returns the aircraft now selected.
    using CycleHandler = std::function<std::optional<std::string>(int step)>;
    // The aircraft selected on the map, if any.
    using SelectionSource = std::function<std::optional<std::string>()>;

    // A top-level window (owned by `owner`, closed with it) titled "Traffic List - Kestrow",
    // filled once; the periodic refresh starts. Closing it deletes it.
    // When the map's selection changes, the next refill selects that aircraft's row too.
    TrafficListWindow(QWidget* owner, RowSource rows, SelectHandler on_select,
                      CycleHandler on_cycle, SelectionSource map_selection = {},
                      int refresh_ms = TRAFFIC_LIST_REFRESH_MS);
    ~TrafficListWindow() override;

    // Refills the table from the row source, in place.
    void update_traffic_list_window();
    // Refills, shows the window in front and gives it the focus.
    void refresh_and_raise();
    // The aircraft of the table's first selected row, if any.
    std::optional<std::string> selected_icao() const;
    // Whether the periodic refresh is armed.
    bool refresh_running() const { return refresh_timer_.isActive(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setup_traffic_list_table();
    void update_traffic_list_periodic();
    void on_traffic_list_double_click(const QModelIndex& index);
    void show_row_of(const std::string& icao_address);

    RowSource rows_;
    SelectHandler on_select_;
    CycleHandler on_cycle_;
    SelectionSource map_selection_;
    // The map's selection the table last followed.
    std::optional<std::string> followed_selection_;
    int refresh_ms_;
    TrafficListModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QPushButton* update_button_ = nullptr;
    QTimer refresh_timer_;
};

}  // namespace tarvel::kestrow
