# Turns the English string table (Key=Value lines, in file order) into the TStr key enum and a
# source that carries the table's text. Run at configure time; re-run when the table changes.
function(ov_generate_translation_table table out_dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(READ ${table} content)
  string(REGEX MATCHALL "(^|\n)[A-Za-z0-9_]+=" keys "${content}")
  set(enum_body "")
  set(count 0)
  foreach(key IN LISTS keys)
    string(REGEX REPLACE "[\n=]" "" key "${key}")
    string(APPEND enum_body "    ${key},\n")
    math(EXPR count "${count} + 1")
  endforeach()
  file(WRITE ${out_dir}/TranslationKeys.h.tmp
"#pragma once\n\n#include <cstdint>\n\n// Generated from translation_defaults.txt: one key per language string, in file order.\nenum class TStr : std::uint16_t {\n${enum_body}    Count_\n};\ninline constexpr int TranslationStringCount = ${count};\n")
  file(WRITE ${out_dir}/TranslationDefaults.cpp.tmp
"// Generated from translation_defaults.txt.\nextern const char OvTranslationDefaults[];\nconst char OvTranslationDefaults[] = R\"OVTABLE(${content})OVTABLE\";\n")
  # Rewriting only on change keeps every includer of the header from rebuilding.
  file(COPY_FILE ${out_dir}/TranslationKeys.h.tmp ${out_dir}/TranslationKeys.h ONLY_IF_DIFFERENT)
  file(COPY_FILE ${out_dir}/TranslationDefaults.cpp.tmp ${out_dir}/TranslationDefaults.cpp ONLY_IF_DIFFERENT)
endfunction()
