#include "tracker/map_view/label_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace tarvel::kestrow {

namespace {

constexpr double CELL_PX = 64.0;
constexpr std::size_t CROWDED_CELL = 256;

// The spots tried around an icon, as the label's top-left corner.
std::array<QPointF, 8> spots(const QRectF& icon, const QSizeF& box) {
    const double gap = LabelPlacer::GAP_PX;
    const double w = box.width();
    const double h = box.height();
    const QPointF c = icon.center();
    return {{
        {icon.right() + gap, c.y() - h / 2.0},          // right
        {icon.left() - gap - w, c.y() - h / 2.0},       // left
        {c.x() - w / 2.0, icon.top() - gap - h},        // above
        {c.x() - w / 2.0, icon.bottom() + gap},         // below
        {icon.right() + gap, icon.top() - gap - h},     // above right
        {icon.right() + gap, icon.bottom() + gap},      // below right
        {icon.left() - gap - w, icon.top() - gap - h},  // above left
        {icon.left() - gap - w, icon.bottom() + gap},   // below left
    }};
}

// The box moved inside the view where it would stick out (not when it is larger).
QRectF inside(QRectF box, const QRectF& view) {
    if (box.right() > view.right()) {
        box.moveRight(view.right());
    }
    if (box.left() < view.left()) {
        box.moveLeft(view.left());
    }
    if (box.bottom() > view.bottom()) {
        box.moveBottom(view.bottom());
    }
    if (box.top() < view.top()) {
        box.moveTop(view.top());
    }
    return box;
}

// Rectangles that only touch along an edge do not overlap.
bool overlaps(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

}  // namespace

void LabelPlacer::reset_grid(const QRectF& view) {
    view_ = view;
    columns_ = std::max(1, int(std::ceil(view.width() / CELL_PX)));
    rows_ = std::max(1, int(std::ceil(view.height() / CELL_PX)));
    cells_.resize(std::size_t(columns_) * rows_);
    for (auto& cell : cells_) {
        cell.clear();
    }
    occupied_.clear();
}

template <typename Visit>
void LabelPlacer::for_cells(const QRectF& box, Visit&& visit) const {
    const int c0 =
        std::clamp(int(std::floor((box.left() - view_.left()) / CELL_PX)), 0, columns_ - 1);
    const int c1 =
        std::clamp(int(std::floor((box.right() - view_.left()) / CELL_PX)), 0, columns_ - 1);
    const int r0 = std::clamp(int(std::floor((box.top() - view_.top()) / CELL_PX)), 0, rows_ - 1);
    const int r1 =
        std::clamp(int(std::floor((box.bottom() - view_.top()) / CELL_PX)), 0, rows_ - 1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (!visit(std::size_t(r) * columns_ + c)) {
                return;
            }
        }
    }
}

bool LabelPlacer::is_free(const QRectF& box, bool icons_count) const {
    bool free = true;
    for_cells(box, [&](std::size_t cell) {
        // A cell this crowded (a parking apron at a small zoom) has no room for a label; not
        // looking through it keeps a crowd from costing its square in comparisons.
        if (icons_count && cells_[cell].size() > CROWDED_CELL) {
            free = false;
            return false;
        }
        for (const int index : cells_[cell]) {
            const Occupied& taken = occupied_[index];
            if ((icons_count || !taken.icon) && overlaps(taken.box, box)) {
                free = false;
                return false;
            }
        }
        return true;
    });
    return free;
}

void LabelPlacer::occupy(const QRectF& box, bool icon) {
    const int index = int(occupied_.size());
    occupied_.push_back({box, icon});
    for_cells(box, [&](std::size_t cell) {
        cells_[cell].push_back(index);
        return true;
    });
}

const std::vector<std::optional<QRectF>>& LabelPlacer::place(
    const std::vector<LabelRequest>& requests, const QRectF& view,
    const std::vector<QRectF>& reserved) {
    reset_grid(view);
    result_.assign(requests.size(), std::nullopt);
    for (const QRectF& area : reserved) {
        if (!area.isEmpty()) {
            occupy(area, false);
        }
    }
    for (const LabelRequest& request : requests) {
        if (!request.icon.isEmpty() && overlaps(request.icon, view)) {
            occupy(request.icon, true);
        }
    }
    order_.resize(requests.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const LabelRequest& ra = requests[a];
        const LabelRequest& rb = requests[b];
        return ra.priority != rb.priority ? ra.priority > rb.priority : ra.tie < rb.tie;
    });
    for (const int index : order_) {
        const LabelRequest& request = requests[index];
        if (request.box.isEmpty() || request.box.width() > view.width() ||
            request.box.height() > view.height()) {
            continue;
        }
        std::optional<QRectF> box = free_spot(request, true);
        if (!box && request.priority >= ALWAYS_SHOWN_LABEL_PRIORITY) {
            box = free_spot(request, false);
        }
        if (box) {
            occupy(*box, false);
            result_[index] = box;
        }
    }
    return result_;
}

std::optional<QRectF> LabelPlacer::free_spot(const LabelRequest& request, bool icons_count) const {
    for (const QPointF& corner : spots(request.icon, request.box)) {
        const QRectF box = inside(QRectF(corner, request.box), view_);
        if (!overlaps(box, request.icon) && is_free(box, icons_count)) {
            return box;
        }
    }
    return std::nullopt;
}

}  // namespace tarvel::kestrow
