#include "ui/TextFit.h"

#include <algorithm>

namespace ui {

std::vector<Rect> FitTexts(const std::vector<TextFitItem>& items, int windowWidth, int margin, int gap)
{
    std::vector<Rect> placed;
    placed.reserve(items.size());
    for (const TextFitItem& item : items) {
        Rect rect = item.rect;
        if (item.needed > rect.Width()) {
            int limit = windowWidth - margin;
            // What stands to its right as the window was made: a neighbour that has grown
            // itself has only taken room on its own right.
            for (const TextFitItem& other : items) {
                const Rect& r = other.rect;
                const bool sharesRows = r.top < rect.bottom && r.bottom > rect.top;
                if (&other != &item && sharesRows && r.left >= rect.right)
                    limit = std::min(limit, r.left - gap);
            }
            rect.right = std::max(rect.right, std::min(rect.left + item.needed, limit));
        }
        placed.push_back(rect);
    }
    return placed;
}

}  // namespace ui
