#pragma once
// Spacing shared by the window's layouts, in device-independent pixels. Sizes of controls
// come from the desktop's font; only the gaps between them are set here.

namespace layout {
constexpr int kTabMargin = 8;      // between a tab's edge and its content
constexpr int kRowSpacing = 6;     // between stacked rows
constexpr int kColumnSpacing = 8;  // between side-by-side controls
constexpr int kCheckSpacing = 4;   // between stacked check boxes
}  // namespace layout
