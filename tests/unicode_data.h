// SPDX-License-Identifier: MIT
// Unicode's own data, read from the files of Debian's unicode-data package,
// for the tests and fuzz targets that check what the game knows of Unicode
// against it, as Unicode 15.0 has it: the general categories, which code
// points a terminal draws as nothing, and the Hangul syllable types.
// VELMORA_UNICODE_DATA_DIR names the folder of the files.
#pragma once

#include <array>
#include <cstddef>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The general category of each code point in Unicode 15.0, indexed by code
// point: two letters, "Cf" or "Lu" and so on, and "Cn" for a code point that
// Unicode 15.0 does not assign.
using general_categories = std::vector<std::array<char, 2>>;

namespace unicode_data_detail {

// The code point or the range of them at the start of a line of the data
// files, "00AD" or "0600..0605".
inline std::pair<char32_t, char32_t> code_points_of(const std::string& field) {
  const std::size_t dots = field.find("..");
  const auto first = static_cast<char32_t>(std::stoul(field, nullptr, 16));
  if (dots == std::string::npos) {
    return {first, first};
  }
  return {first, static_cast<char32_t>(
                     std::stoul(field.substr(dots + 2), nullptr, 16))};
}

// Major and minor of a version such as "15.0" or "1.1", comparable as a
// pair.
inline std::pair<int, int> version_of(const std::string& text) {
  const std::size_t dot = text.find('.');
  return {std::stoi(text.substr(0, dot)), std::stoi(text.substr(dot + 1))};
}

// The version in the first line of a data file, "# DerivedAge-15.0.0.txt"
// for `name` "DerivedAge"; nullopt when the line is not of that form.
inline std::optional<std::pair<int, int>> title_version(
    const std::string& line, const std::string& name) {
  const std::string title = "# " + name + "-";
  if (line.compare(0, title.size(), title) != 0) {
    return std::nullopt;
  }
  return version_of(line.substr(title.size()));
}

// Opens `name`.txt in VELMORA_UNICODE_DATA_DIR, a data file whose first
// line is its title, and reads that line. Returns nullopt, with the reason
// in `why`, when the file is missing or is of a version before 15.0.
inline std::optional<std::ifstream> open_data_file(const std::string& name,
                                                   std::string& why) {
  const std::string folder = VELMORA_UNICODE_DATA_DIR;
  std::ifstream file(folder + "/" + name + ".txt");
  if (!file) {
    why = "no " + name + ".txt in " + folder +
          " (Debian's package unicode-data has it)";
    return std::nullopt;
  }
  std::string title;
  std::getline(file, title);
  if (title_version(title, name).value_or(std::pair(0, 0)) < std::pair(15, 0)) {
    why = "the Unicode data in " + folder + " is older than 15.0: " + title;
    return std::nullopt;
  }
  return file;
}

inline std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

}  // namespace unicode_data_detail

// Reads the general categories of Unicode 15.0 from UnicodeData.txt and
// DerivedAge.txt, in VELMORA_UNICODE_DATA_DIR, of Unicode 15.0 or later: a
// code point that the data assigns in a later version is "Cn", as 15.0 has
// it. Returns nullopt, with the reason in `why`, when a file is missing or
// is of a version before 15.0.
inline std::optional<general_categories> unicode_15_categories(
    std::string& why) {
  using namespace unicode_data_detail;
  const std::string folder = VELMORA_UNICODE_DATA_DIR;
  std::optional<std::ifstream> ages = open_data_file("DerivedAge", why);
  if (!ages) {
    return std::nullopt;
  }
  std::ifstream data(folder + "/UnicodeData.txt");
  if (!data) {
    why = "no UnicodeData.txt in " + folder +
          " (Debian's package unicode-data has it)";
    return std::nullopt;
  }
  constexpr std::size_t code_points = 0x110000;
  // Which code points have an Age of 15.0 or earlier (noncharacters among
  // them, which stay Cn).
  std::vector<bool> assigned(code_points);
  std::string line;
  while (std::getline(*ages, line)) {
    const std::size_t semicolon = line.find(';');
    if (line.empty() || line[0] == '#' || semicolon == std::string::npos) {
      continue;
    }
    const std::string age =
        trimmed(line.substr(semicolon + 1, line.find('#') - semicolon - 1));
    if (version_of(age) <= std::pair(15, 0)) {
      const auto [first, last] = code_points_of(line.substr(0, semicolon));
      for (char32_t c = first; c <= last; ++c) {
        assigned[c] = true;
      }
    }
  }
  general_categories categories(code_points, {'C', 'n'});
  // Each line is "code;name;category;...". A range is two lines, its first
  // and its last code point, with names that end in ", First>" and
  // ", Last>".
  char32_t range_first = 0;
  while (std::getline(data, line)) {
    std::istringstream fields(line);
    std::string code;
    std::string name;
    std::string category;
    std::getline(fields, code, ';');
    std::getline(fields, name, ';');
    std::getline(fields, category, ';');
    const char32_t c = code_points_of(code).first;
    if (name.ends_with(", First>")) {
      range_first = c;
      continue;
    }
    const char32_t first = name.ends_with(", Last>") ? range_first : c;
    for (char32_t each = first; each <= c; ++each) {
      if (assigned[each]) {
        categories[each] = {category[0], category[1]};
      }
    }
  }
  return categories;
}

// Reads, from `categories` (as unicode_15_categories gives them) and from
// DerivedCoreProperties.txt in VELMORA_UNICODE_DATA_DIR, of Unicode 15.0 or
// later, which code points Unicode 15.0 has a terminal draw as nothing,
// indexed by code point: the code points of the property
// Default_Ignorable_Code_Point, assigned or not, the characters of general
// category Cf, Zl and Zp, and every code point that 15.0 leaves unassigned
// (Cn). From a later Unicode's files every answer is known too: a code point
// that 15.0 does not assign is drawn as nothing whatever the later files say
// of it, and one that 15.0 assigns is drawn as nothing when it is
// default-ignorable, or of category Cf, Zl or Zp. Returns nullopt, with the
// reason in `why`, when the file is missing or is of a version before 15.0.
inline std::optional<std::vector<bool>> unicode_15_drawn_as_nothing(
    const general_categories& categories, std::string& why) {
  using namespace unicode_data_detail;
  std::optional<std::ifstream> properties =
      open_data_file("DerivedCoreProperties", why);
  if (!properties) {
    return std::nullopt;
  }
  std::string line;
  const std::size_t code_points = categories.size();
  std::vector<bool> drawn(code_points);
  while (std::getline(*properties, line)) {
    const std::size_t semicolon = line.find(';');
    if (line.empty() || line[0] == '#' || semicolon == std::string::npos ||
        trimmed(line.substr(semicolon + 1, line.find('#') - semicolon - 1)) !=
            "Default_Ignorable_Code_Point") {
      continue;
    }
    const auto [first, last] =
        code_points_of(trimmed(line.substr(0, semicolon)));
    for (char32_t c = first; c <= last; ++c) {
      drawn[c] = true;
    }
  }
  for (std::size_t c = 0; c < code_points; ++c) {
    const std::string_view category(categories[c].data(), 2);
    if (category == "Cn" || category == "Cf" || category == "Zl" ||
        category == "Zp") {
      drawn[c] = true;
    }
  }
  return drawn;
}

// The Hangul_Syllable_Type of a code point: none (NA), a leading consonant
// (L), a vowel (V), a trailing consonant (T), or a syllable of L and V (LV)
// or of L, V and T (LVT).
enum class hangul_syllable_type : unsigned char { none, l, v, t, lv, lvt };

// Reads the Hangul_Syllable_Type of each code point, indexed by code point,
// from HangulSyllableType.txt in VELMORA_UNICODE_DATA_DIR, of Unicode 15.0
// or later. A later Unicode may give a type to a code point that 15.0 left
// unassigned; one that 15.0 assigns keeps its type. Returns nullopt, with
// the reason in `why`, when the file is missing or is of a version before
// 15.0.
inline std::optional<std::vector<hangul_syllable_type>>
unicode_hangul_syllable_types(std::string& why) {
  using namespace unicode_data_detail;
  std::optional<std::ifstream> types =
      open_data_file("HangulSyllableType", why);
  if (!types) {
    return std::nullopt;
  }
  std::string line;
  std::vector<hangul_syllable_type> found(0x110000, hangul_syllable_type::none);
  while (std::getline(*types, line)) {
    const std::size_t semicolon = line.find(';');
    if (line.empty() || line[0] == '#' || semicolon == std::string::npos) {
      continue;
    }
    const std::string name =
        trimmed(line.substr(semicolon + 1, line.find('#') - semicolon - 1));
    hangul_syllable_type type = hangul_syllable_type::none;
    if (name == "L") {
      type = hangul_syllable_type::l;
    } else if (name == "V") {
      type = hangul_syllable_type::v;
    } else if (name == "T") {
      type = hangul_syllable_type::t;
    } else if (name == "LV") {
      type = hangul_syllable_type::lv;
    } else if (name == "LVT") {
      type = hangul_syllable_type::lvt;
    }
    const auto [first, last] =
        code_points_of(trimmed(line.substr(0, semicolon)));
    for (char32_t c = first; c <= last; ++c) {
      found[c] = type;
    }
  }
  return found;
}
