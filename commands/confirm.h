// The operator's confirmation before a command changes a controller.
#pragma once

#include <stdint.h>

// Prints the question (no line end, the answer goes on the same line) and
// reads the answer; true only when it is the expected word in any case. An
// answer that cannot be read is the empty text, which never matches.
bool AnswerIs(const char* question, const char* expected);

// The two warnings every destructive command asks: YES to proceed, then NO
// to the last chance to abort. Prints why it stopped; true to go on.
bool ConfirmDataLoss();

// In JSON mode nobody is there to answer: a command that would ask refuses
// instead (the message goes into the document) and changes nothing. True
// when it refused; call it before the question is printed.
bool RefusePromptInJsonMode();

// Commands without a noprompt form (HOTSPARE, LOCATE) count every word. JSON
// mode, where nobody can answer, takes a last word noprompt off for them:
// true (and *argc one less) when it did, and the command then asks nothing.
bool TakeJsonNoPrompt(uint32_t* argc, char** argv, int noprompt);
