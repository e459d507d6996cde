#pragma once

namespace kresk {

// The text of phrases.txt, compiled in: one phrase per line, line 1 is entry 1.
extern const char kPhraseFileText[];

}  // namespace kresk
