#include "tracker/window/traffic_list_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "tracker/window/traffic_list_model.h"

namespace tarvel::kestrow {

namespace {

// Column widths in pixels, left to right.
constexpr int COLUMN_WIDTHS[TrafficListModel::ColumnCount] = {60, 100, 60, 80, 80, 80};

}  // namespace

TrafficListWindow::TrafficListWindow(QWidget* owner, RowSource rows, SelectHandler on_select,
                                     CycleHandler on_cycle, SelectionSource map_selection,
                                     int refresh_ms)
    : QWidget(owner, Qt::Window),
      rows_(std::move(rows)),
      on_select_(std::move(on_select)),
      on_cycle_(std::move(on_cycle)),
      map_selection_(std::move(map_selection)),
      refresh_ms_(refresh_ms) {
    setObjectName("traffic_list_window");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Traffic List - Kestrow");
    resize(TRAFFIC_LIST_WINDOW_WIDTH, TRAFFIC_LIST_WINDOW_HEIGHT);

    setup_traffic_list_table();
    update_button_ = new QPushButton("Update", this);
    update_button_->setObjectName("traffic_list_update_button");
    connect(update_button_, &QPushButton::clicked, this, [this] { update_traffic_list_window(); });
    layout()->addWidget(update_button_);
    for (QObject* child : {static_cast<QObject*>(tree_), static_cast<QObject*>(tree_->viewport()),
                           static_cast<QObject*>(update_button_)}) {
        child->installEventFilter(this);
    }

    refresh_timer_.setSingleShot(true);
    connect(&refresh_timer_, &QTimer::timeout, this, [this] { update_traffic_list_periodic(); });
    update_traffic_list_window();
    refresh_timer_.start(refresh_ms_);
}

TrafficListWindow::~TrafficListWindow() = default;

void TrafficListWindow::setup_traffic_list_table() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);

    model_ = new TrafficListModel(this);
    tree_ = new QTreeView(this);
    tree_->setObjectName("traffic_list_tree");
    tree_->setModel(model_);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionsMovable(false);
    for (int column = 0; column < TrafficListModel::ColumnCount; ++column) {
        tree_->setColumnWidth(column, COLUMN_WIDTHS[column]);
    }
    outer->addWidget(tree_, 1);
}

void TrafficListWindow::update_traffic_list_window() {
    const std::optional<std::string> selected = selected_icao();
    model_->set_rows(rows_ ? rows_() : std::vector<TrafficListRow>{});
    // The view hands the selection of a row that left to its neighbour; an aircraft the user
    // did not choose is not shown as chosen.
    if (selected_icao() != selected) {
        tree_->selectionModel()->clearSelection();
    }
    // A choice on the map shows in the list; a row the user picks here stays picked until the
    // map's selection changes again.
    if (map_selection_) {
        const std::optional<std::string> on_map = map_selection_();
        if (on_map != followed_selection_) {
            followed_selection_ = on_map;
            if (on_map) {
                show_row_of(*on_map);
            }
        }
    }
}

void TrafficListWindow::update_traffic_list_periodic() {
    update_traffic_list_window();
    refresh_timer_.start(refresh_ms_);
}

void TrafficListWindow::refresh_and_raise() {
    update_traffic_list_window();
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    tree_->setFocus(Qt::OtherFocusReason);
}

std::optional<std::string> TrafficListWindow::selected_icao() const {
    const QModelIndexList rows = tree_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    const std::string address = model_->icao_at(rows.front());
    return address.empty() ? std::nullopt : std::optional(address);
}

void TrafficListWindow::on_traffic_list_double_click(const QModelIndex& index) {
    // Below the last row there is no aircraft, whatever is selected.
    const std::string address = model_->icao_at(index);
    if (address.empty() || !on_select_) {
        return;
    }
    on_select_(address);
}

void TrafficListWindow::show_row_of(const std::string& icao_address) {
    const auto& rows = model_->rows();
    const auto found = std::lower_bound(
        rows.begin(), rows.end(), icao_address,
        [](const TrafficListRow& row, const std::string& key) { return row.icao_address < key; });
    if (found == rows.end() || found->icao_address != icao_address) {
        return;
    }
    const QModelIndex index = model_->index(int(found - rows.begin()), 0);
    tree_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree_->scrollTo(index);
}

bool TrafficListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == tree_->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            on_traffic_list_double_click(tree_->indexAt(mouse->position().toPoint()));
        }
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ShiftModifier &&
            (key->key() == Qt::Key_Right || key->key() == Qt::Key_Left)) {
            if (on_cycle_) {
                if (const std::optional<std::string> selected =
                        on_cycle_(key->key() == Qt::Key_Right ? +1 : -1)) {
                    update_traffic_list_window();
                    show_row_of(*selected);
                }
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarvel::kestrow
