#pragma once

namespace hd::base {

// Every user-visible text has a resource number 0..459 and a built-in Russian wording; a loaded
// language file replaces the wording by number.
inline constexpr int kResourceCount = 461;

// The built-in wording of resource n; "" for numbers outside 0..459.
const char* BuiltInText(int n);

}  // namespace hd::base
