#pragma once

#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "tracker/window/traffic_list_rows.h"

namespace tarvel::kestrow {

// The traffic list's table: six columns, one row per aircraft in ascending order of address.
// A new set of rows is merged into the present one: rows of aircraft that left are removed,
// new ones inserted at their place, and only changed cells are reported, so that the view
// keeps its selection and scroll position and a refresh of thousands of rows stays cheap.
// User-interface thread only.
class TrafficListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Squawk, Callsign, Target, Altitude, Speed, Heading, ColumnCount };
    // The role under which each row gives its aircraft's address (its tag).
    static constexpr int IcaoRole = Qt::UserRole + 1;

    explicit TrafficListModel(QObject* parent = nullptr);

    // Takes the new rows, which must be in ascending order of address.
    void set_rows(std::vector<TrafficListRow> rows);
    const std::vector<TrafficListRow>& rows() const { return rows_; }
    // The address of the row, or "" for an invalid index.
    std::string icao_at(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<TrafficListRow> rows_;
};

}  // namespace tarvel::kestrow
