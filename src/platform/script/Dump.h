// The `dump FILE` state snapshot: a JSON object of named fields, each computed when
// the dump is taken. Built in: frame, time, realtime, frameStats, log. Other modules add theirs
// (the app adds buttons; game code adds its state) with RegisterField.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace tl::script::Dump {

// Registering a name again replaces the field.
void RegisterField(std::string name, std::function<nlohmann::json()> fn);
void UnregisterField(const std::string& name);
bool HasField(const std::string& name);

nlohmann::json Build();
// Writes Build() as indented JSON, creating missing folders. False with a message on failure.
bool Write(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace tl::script::Dump
