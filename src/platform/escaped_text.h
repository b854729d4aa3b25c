#pragma once
// Text from files and names shown as one line of a list or a terminal: every control
// character written as an escape (\r, \n, \t, \xHH for the other C0 controls and DEL,
// \u0080-\u009f for the C1 controls in UTF-8), so that no name can break the line, move the
// cursor or retitle a terminal. Other bytes stay as they are.

#include <string>
#include <string_view>

std::string EscapeControls(std::string_view name);
