#pragma once

#include "ui/foundation/ColorToken.h"
#include "ui/foundation/Motion.h"

#include <QFont>
#include <optional>

// The design tokens: the palette every view takes its colours from, the text font and the motion
// sets (Motion.h). A token has a dark and a light value (dark first below: dark value, dark alpha,
// light value, light alpha); views resolve it for the appearance in use each time they draw, so a
// change of appearance only needs a repaint. Tokens that share values stay distinct tokens.
namespace quorvane::Tokens {

// accent fill: primary capsule button, checked and mixed check box, progress fill
inline constexpr ColorToken accent{0x35C2CE, 1, 0x0B808A, 1};
// not drawn by any view
inline constexpr ColorToken accentContrast{0x4FCBD6, 1, 0x0A7480, 1};
// fill of a primary capsule button while pressed
inline constexpr ColorToken accentPressed{0x2BB3BF, 1, 0x096873, 1};
// not drawn by any view
inline constexpr ColorToken fixedLight{0xF4F7F5, 1, 0xF4F7F5, 1};
// window backdrops (main window sidebar, onboarding backdrop), inset panels
inline constexpr ColorToken background{0x0E1415, 1, 0xD8E5E4, 1};
// not drawn by any view
inline constexpr ColorToken danger{0xF4877C, 1, 0xB3261E, 1};
// normal-contrast value of the border
inline constexpr ColorToken borderHairline{0xE7EFEE, 0.16, 0x0B0B0C, 0.14};
// 1.5-px border of a selected or focused card, tile or field
inline constexpr ColorToken borderSelected{0x6BD3DC, 1, 0x0B808A, 1};
// 1-px edge of a glass surface at normal contrast
inline constexpr ColorToken glassEdge{0xFFFFFF, 0.14, 0xFFFFFF, 0.9};
// high-contrast value of the border; edge of an unchecked check box and of a glass surface
inline constexpr ColorToken borderStrong{0xA1B1B0, 1, 0x425150, 1};
// not drawn by any view
inline constexpr ColorToken error{0xF4877C, 1, 0xB3261E, 1};
// accent-coloured symbols (magnifying glass of the command bar and of search results)
inline constexpr ColorToken iconAccent{0x6BD3DC, 1, 0x076C76, 1};
// red symbols (failure toast, warning of a preview row)
inline constexpr ColorToken iconDanger{0xF4877C, 1, 0xB3261E, 1};
// muted fills: progress bar track, unlit confidence bars, onboarding artwork
inline constexpr ColorToken fillMuted{0xA1B1B0, 0.3, 0x425150, 0.3};
// symbol drawn on an accent fill
inline constexpr ColorToken iconOnAccent{0x04181A, 1, 0xFFFFFF, 1};
// primary symbols
inline constexpr ColorToken iconPrimary{0xE7EFEE, 1, 0x0B0B0C, 1};
// secondary symbols (drag handles, folders, group symbols)
inline constexpr ColorToken iconSecondary{0xA1B1B0, 1, 0x425150, 1};
// green symbols (success toast, granted permission)
inline constexpr ColorToken iconSuccess{0x6FCB9C, 1, 0x1F6F4A, 1};
// amber symbols (warning toast)
inline constexpr ColorToken iconWarning{0xE6B655, 1, 0x855800, 1};
// shapes of an onboarding illustration
inline constexpr ColorToken artShape{0xAFC1B7, 1, 0x0B0B0C, 1};
// the emphasised shape of an onboarding illustration
inline constexpr ColorToken artShapeHighlight{0xDDE6E1, 1, 0x2E3236, 1};
// highlight shade of the blue petal colour
inline constexpr ColorToken petalBlueHighlight{0x3C7FDD, 1, 0x2B73DA, 1};
// foreground shade of the blue petal colour
inline constexpr ColorToken petalBlueForeground{0x6C9EE5, 1, 0x2161BA, 1};
// tint shade of the blue petal colour
inline constexpr ColorToken petalBlueTint{0x3C7FDD, 0.16, 0x2B73DA, 0.16};
// highlight shade of the green petal colour
inline constexpr ColorToken petalGreenHighlight{0x2A924D, 1, 0x278647, 1};
// foreground shade of the green petal colour
inline constexpr ColorToken petalGreenForeground{0x34B25E, 1, 0x21733C, 1};
// tint shade of the green petal colour
inline constexpr ColorToken petalGreenTint{0x2A924D, 0.16, 0x278647, 0.16};
// highlight shade of the orange petal colour
inline constexpr ColorToken petalOrangeHighlight{0xC56816, 1, 0xB35E14, 1};
// foreground shade of the orange petal colour
inline constexpr ColorToken petalOrangeForeground{0xE78127, 1, 0x975011, 1};
// tint shade of the orange petal colour
inline constexpr ColorToken petalOrangeTint{0xC56816, 0.16, 0xB35E14, 0.16};
// highlight shade of the pink petal colour
inline constexpr ColorToken petalPinkHighlight{0xD24B93, 1, 0xCE3B89, 1};
// foreground shade of the pink petal colour
inline constexpr ColorToken petalPinkForeground{0xDD78AE, 1, 0xAF2C72, 1};
// tint shade of the pink petal colour
inline constexpr ColorToken petalPinkTint{0xD24B93, 0.16, 0xCE3B89, 0.16};
// highlight shade of the red petal colour
inline constexpr ColorToken petalRedHighlight{0xD85246, 1, 0xD44235, 1};
// foreground shade of the red petal colour
inline constexpr ColorToken petalRedForeground{0xE27D74, 1, 0xB53226, 1};
// tint shade of the red petal colour
inline constexpr ColorToken petalRedTint{0xD85246, 0.16, 0xD44235, 0.16};
// highlight shade of the violet petal colour
inline constexpr ColorToken petalVioletHighlight{0x936DD5, 1, 0x875DD0, 1};
// foreground shade of the violet petal colour
inline constexpr ColorToken petalVioletForeground{0xAD90DF, 1, 0x7645C9, 1};
// tint shade of the violet petal colour
inline constexpr ColorToken petalVioletTint{0x936DD5, 0.16, 0x875DD0, 0.16};
// highlight shade of the yellow petal colour
inline constexpr ColorToken petalYellowHighlight{0xA07A08, 1, 0x916F08, 1};
// foreground shade of the yellow petal colour
inline constexpr ColorToken petalYellowForeground{0xC7980A, 1, 0x7E6007, 1};
// tint shade of the yellow petal colour
inline constexpr ColorToken petalYellowTint{0xA07A08, 0.16, 0x916F08, 0.16};
// not drawn by any view
inline constexpr ColorToken shadowStrong{0x000000, 0.4, 0x000000, 0.12};
// small shadows (radius 3, offset 0 by 2) of rosette elements and onboarding pieces
inline constexpr ColorToken shadowSoft{0x000000, 0.3, 0x000000, 0.08};
// large shadows (radius 10, offset 0 by 8) of floating onboarding cards
inline constexpr ColorToken shadowFloating{0x000000, 0.45, 0x000000, 0.16};
// page and card surface, unchecked check box
inline constexpr ColorToken surface{0x171E1F, 1, 0xF8FBFA, 1};
// not drawn by any view
inline constexpr ColorToken surfaceTranslucent{0xFFFFFF, 0.09, 0xFFFFFF, 0.78};
// opaque fill of a glass surface
inline constexpr ColorToken surfaceSolid{0x1C2425, 1, 0xF3F8F7, 1};
// raised fill: secondary capsule button, hovered or selected rows and tiles
inline constexpr ColorToken surfaceRaised{0x212A2B, 1, 0xECF3F2, 1};
// not drawn by any view
inline constexpr ColorToken scrim{0x000000, 0.5, 0xFFFFFF, 0.7};
// translucent accent behind selected rows and choices
inline constexpr ColorToken accentTint{0x35C2CE, 0.18, 0x0B808A, 0.14};
// accent-coloured text: discreet capsule button, actionable text, emphasised words
inline constexpr ColorToken textAccent{0x6BD3DC, 1, 0x076C76, 1};
// red text
inline constexpr ColorToken textDanger{0xF4877C, 1, 0xB3261E, 1};
// text on an accent fill: primary capsule button, highlighted petal
inline constexpr ColorToken textOnAccent{0x04181A, 1, 0xFFFFFF, 1};
// not drawn by any view
inline constexpr ColorToken textInverse{0x0E1415, 1, 0xFFFFFF, 1};
// primary text: titles and most labels, secondary capsule button
inline constexpr ColorToken textPrimary{0xE7EFEE, 1, 0x0B0B0C, 1};
// secondary text: subtitles, details, hints
inline constexpr ColorToken textSecondary{0xA1B1B0, 1, 0x425150, 1};
// green text (granted permission, completed step)
inline constexpr ColorToken textSuccess{0x6FCB9C, 1, 0x1F6F4A, 1};
// not drawn by any view
inline constexpr ColorToken textWarning{0xE6B655, 1, 0x855800, 1};

// Borders (mostly 1 px) and dividers of cards, rows, secondary capsule buttons, fields and panels:
// the hairline at normal contrast, the strong grey as soon as the user asks for more contrast.
inline constexpr ColorToken border = ColorToken::contrastComposite(borderHairline, borderStrong);

// The colour of a token's values for an appearance: the dark pair when the appearance is a dark
// one, the light pair otherwise and when there is no appearance to match.
QColor resolvedColor(std::optional<platform::ColorScheme> bestMatch, std::uint32_t dark, double darkAlpha,
                     std::uint32_t light, double lightAlpha);

// Whether the border takes its high-contrast value: always under the increase-contrast setting;
// otherwise when the appearance is a high-contrast scheme.
bool isHighContrast(std::optional<platform::ColorScheme> bestMatch, bool increaseContrast);

// The system font at an explicit size in logical pixels (fractional sizes allowed) and weight.
QFont font(double size, QFont::Weight weight = QFont::Normal);

} // namespace quorvane::Tokens
