# Turns the phrase file IN into a C++ source OUT that defines kPhraseFileText.
file(READ "${IN}" text)
string(FIND "${text}" ")kresk\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw-string delimiter")
endif()
file(WRITE "${OUT}.tmp"
  "// Generated from phrases.txt at build time.\n"
  "#include \"phrase_data.h\"\n\n"
  "namespace kresk {\n"
  "const char kPhraseFileText[] = R\"kresk(${text})kresk\";\n"
  "}\n")
file(RENAME "${OUT}.tmp" "${OUT}")
