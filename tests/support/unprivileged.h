#pragma once

#include <functional>
#include <string>

// The result of `check` as a user without root's right to write anywhere: in a child process
// that gives up root (becoming the user nobody) when the tests run as root.
std::string unprivileged(const std::function<std::string()>& check);
