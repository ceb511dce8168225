#pragma once

namespace velmor::reports {

// Buttons of the preview, as bits of the button set the forms pass (121 by default).
namespace PreviewButton {
inline constexpr int Print = 1;
inline constexpr int Open = 2;   // not offered: a preview is never loaded from a file
inline constexpr int Save = 4;   // save as PDF
inline constexpr int Export = 8; // save as PDF
inline constexpr int Zoom = 16;
inline constexpr int Find = 32;  // not offered
inline constexpr int Outline = 64; // not offered
inline constexpr int PageSetup = 128;
} // namespace PreviewButton

} // namespace velmor::reports
