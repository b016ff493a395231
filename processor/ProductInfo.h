#pragma once

// The product's name and version as the window and the saved state show them.
inline constexpr const char* cProductName = "Corvane QX-230";
inline constexpr const char* cProductVersion = "1.1.0";
