// Resources of the application package: text by path under resources/, and object
// templates by path as builder functions.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

class GameObject;
class Transform;

namespace Resources {

// The resources folder: $TESSALOOM_RESOURCES, else resources/ beside the executable,
// else the source tree's.
std::filesystem::path Root();
void SetRoot(std::filesystem::path root);
// Full path of a resource file (may not exist).
std::filesystem::path PathOf(std::string_view relative);

// Text of "path" or of "path" with .txt, .json, .xml or .csv appended; nullopt when missing.
std::optional<std::string> LoadText(std::string_view path);

using Builder = std::function<GameObject*(Transform* parent)>;
void RegisterTemplate(std::string path, Builder builder);
bool HasTemplate(std::string_view path);
// Builds the template under parent inside a BuildScope; null (and a logged error) when unknown.
GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);

}  // namespace Resources
}  // namespace tl
