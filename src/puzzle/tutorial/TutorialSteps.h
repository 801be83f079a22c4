// The first-play tutorial's steps as data (resources/data/tutorial.json), and the check
// that a set of steps teaches what it must: played in order on an empty board, every
// step's pattern lies on free cells without completing a line, its shape fits the
// target and completes at least one line there, the hand aims at the target, and at
// least one step ("turn": true) can only be done with its shape turned once.
//
//   { "steps": [ { "shape": 1, "target": [5, 3], "hand": [5, 3], "turn": false,
//                  "pattern": [ { "at": [5, 0], "shape": 3 }, ... ] }, ... ] }
//
// Coordinates are [row, column], row 0 at the top.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/tutorial/HelpNewControl.h"

class ShapeTable;

namespace TutorialSteps {

// Parses the JSON text; nullopt (and a reason in *error) when it is malformed.
std::optional<std::vector<HelpNewStep>> Parse(std::string_view text, std::string* error = nullptr);

// resources/data/tutorial.json; empty (and a logged error) when it is missing or malformed.
std::vector<HelpNewStep> Load();

// Plays the steps on an empty rows x columns board with the shapes of `table`. Empty
// when they keep every rule above, otherwise the first broken rule.
std::string Check(const std::vector<HelpNewStep>& steps, const ShapeTable& table, int rows, int columns);

}  // namespace TutorialSteps
