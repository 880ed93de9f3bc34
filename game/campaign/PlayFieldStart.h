#pragma once

namespace Talvo {

class Board;
class GameApp;
class Widget;

/// The play field of the profile's next level: a bonus round when its flag
/// is set, else a level board (marked as a replay when retry is set). The
/// one place the campaign screens make play fields.
Board* MakePlayField(GameApp* app, bool retry);

/// Makes the next play field and hands it to the shutter in place of the
/// screen shown. Returns the new play field.
Board* StartNextLevel(GameApp* app, Widget* shown, bool retry);

} // namespace Talvo
