#pragma once
// The recent-units tree tvwMenu1: the last seven units opened in the unit window, newest on
// top, kept across runs as the "|"-joined IDs of RecentList under the manager's key.

#include <cstdint>
#include <string>

class QTreeWidget;

namespace ui {
class QtKeyedTree;
}

namespace trees {

inline constexpr int kRecentUnitsMax = 7;

// Fills the tree again from RecentList (a trailing "|" is allowed), each unit with its
// current name and icon; parts that are no number or name no unit are passed over. The
// registry is not written.
void LoadtvwMenu2(QTreeWidget& view, ui::QtKeyedTree& tree, const std::string& settingsKey);

// Puts the unit of rsUnits with that ID on top, unless a node of its key is listed already
// (then nothing moves); the oldest of eight falls off. With write, RecentList gets the IDs of
// the tree in order. An ID without a unit adds nothing.
void AddRecentUnit(QTreeWidget& view, ui::QtKeyedTree& tree, std::int32_t id, bool write,
                   const std::string& settingsKey);

}  // namespace trees
