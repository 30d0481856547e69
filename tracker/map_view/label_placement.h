#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace tarvel::kestrow {

// Labels of at least this priority are always shown: where every spot near the icon would
// cover another icon, they take the first spot free of other labels all the same.
inline constexpr int ALWAYS_SHOWN_LABEL_PRIORITY = 100;

// One label that wants a place beside its icon.
struct LabelRequest {
    QRectF icon;       // the icon's box on screen; an obstacle for every label, this one's too
    QSizeF box;        // the label's box, padding included
    int priority = 0;  // higher is placed first
    double tie = 0.0;  // among equal priorities, lower is placed first (a distance)
};

// Finds places for map labels so that no two overlap and none covers an icon. Labels are
// placed by priority; each tries a few spots around its icon (right first, then left, above,
// below and the four corners), each pushed inside the view when it would be cut at an edge.
// A label that finds no free spot gets none; its icon stays (unless it is always shown, see
// ALWAYS_SHOWN_LABEL_PRIORITY). A grid of buckets keeps a view
// of thousands of labels quick, and its storage is kept from one call to the next.
// User-interface thread only.
class LabelPlacer {
  public:
    // Gap between an icon and its label.
    static constexpr double GAP_PX = 3.0;

    // The box of each request, in the order of `requests`, or nothing where it found none.
    // `reserved` are areas no label may take at all (the map's corner boxes).
    const std::vector<std::optional<QRectF>>& place(const std::vector<LabelRequest>& requests,
                                                    const QRectF& view,
                                                    const std::vector<QRectF>& reserved = {});

  private:
    void reset_grid(const QRectF& view);
    bool is_free(const QRectF& box, bool icons_count) const;
    void occupy(const QRectF& box, bool icon);
    std::optional<QRectF> free_spot(const LabelRequest& request, bool icons_count) const;
    template <typename Visit>
    void for_cells(const QRectF& box, Visit&& visit) const;

    QRectF view_;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::vector<int>> cells_;  // indices into occupied_
    struct Occupied {
        QRectF box;
        bool icon = false;
    };
    std::vector<Occupied> occupied_;
    std::vector<int> order_;
    std::vector<std::optional<QRectF>> result_;
};

}  // namespace tarvel::kestrow
