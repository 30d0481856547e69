#include "tracker/window/traffic_list_model.h"

#include <QColor>

#include "tracker/emergency_squawk.h"

#include <QFont>

namespace tarvel::kestrow {

namespace {

const QString& cell(const TrafficListRow& row, int column) {
    switch (column) {
        case TrafficListModel::Squawk:
            return row.squawk;
        case TrafficListModel::Callsign:
            return row.callsign;
        case TrafficListModel::Target:
            return row.target;
        case TrafficListModel::Altitude:
            return row.altitude_ft;
        case TrafficListModel::Speed:
            return row.speed_kts;
        default:
            return row.heading_deg;
    }
}

}  // namespace

TrafficListModel::TrafficListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TrafficListModel::set_rows(std::vector<TrafficListRow> rows) {
    // Both lists are sorted by address, so one walk pairs them up. Removals and insertions go
    // through the model's signals one run at a time, which keeps the view's selection on the
    // aircraft it was on.
    std::size_t old_index = 0;
    std::size_t new_index = 0;
    while (old_index < rows_.size() || new_index < rows.size()) {
        if (new_index == rows.size() ||
            (old_index < rows_.size() &&
             rows_[old_index].icao_address < rows[new_index].icao_address)) {
            std::size_t end = old_index + 1;
            while (end < rows_.size() && (new_index == rows.size() ||
                                          rows_[end].icao_address < rows[new_index].icao_address)) {
                ++end;
            }
            beginRemoveRows({}, int(old_index), int(end) - 1);
            rows_.erase(rows_.begin() + long(old_index), rows_.begin() + long(end));
            endRemoveRows();
            continue;
        }
        if (old_index == rows_.size() ||
            rows[new_index].icao_address < rows_[old_index].icao_address) {
            std::size_t end = new_index + 1;
            while (end < rows.size() && (old_index == rows_.size() ||
                                         rows[end].icao_address < rows_[old_index].icao_address)) {
                ++end;
            }
            beginInsertRows({}, int(old_index), int(old_index + (end - new_index)) - 1);
            rows_.insert(rows_.begin() + long(old_index),
                         std::make_move_iterator(rows.begin() + long(new_index)),
                         std::make_move_iterator(rows.begin() + long(end)));
            endInsertRows();
            old_index += end - new_index;
            new_index = end;
            continue;
        }
        // The same aircraft: report the row only when a cell changed.
        if (!(rows_[old_index] == rows[new_index])) {
            rows_[old_index] = std::move(rows[new_index]);
            emit dataChanged(index(int(old_index), 0), index(int(old_index), ColumnCount - 1),
                             {Qt::DisplayRole});
        }
        ++old_index;
        ++new_index;
    }
}

std::string TrafficListModel::icao_at(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= rows_.size()) {
        return {};
    }
    return rows_[std::size_t(index.row())].icao_address;
}

int TrafficListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TrafficListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrafficListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= rows_.size()) {
        return {};
    }
    const TrafficListRow& row = rows_[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        return cell(row, index.column());
    }
    if (role == Qt::FontRole && index.column() == Target) {
        // The marks are circled letters, which not every user-interface font has.
        static const QFont mark_font = [] {
            QFont font;
            font.setFamilies({font.family(), "Segoe UI Symbol", "Symbola", "Noto Sans Symbols"});
            return font;
        }();
        return mark_font;
    }
    if (role == IcaoRole) {
        return QString::fromStdString(row.icao_address);
    }
    // An aircraft squawking 7500, 7600 or 7700 stands out in the list as on the map.
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) &&
        emergency_for_squawk(row.squawk.toStdString())) {
        return role == Qt::BackgroundRole ? QColor(0xFF, 0xCD, 0xD2) : QColor(0xB7, 0x1C, 0x1C);
    }
    return {};
}

QVariant TrafficListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char* const headings[ColumnCount] = {
        "Squawk", "Callsign", "Target", "Altitude (ft)", "Speed (kts)", "Heading (°)"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(headings[section])
                                                 : QVariant();
}

}  // namespace tarvel::kestrow
