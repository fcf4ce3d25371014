// The answer cache, a layer of the exchange. Within a command, each
// configuration page and each drive's identity is asked for once: a read
// the library sends for its own records is answered, when the same question
// was asked before, with the reply, data and sense that came back then. The
// question is read from the request frame itself. A request that does more
// than read (lib/read_requests.h) drops every kept answer before it goes.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"

enum class Answer : uint8_t {
    Fresh,     // asked of the controller and kept nowhere: what the caller's own requests get
    MayStand,  // the same question's kept answer if there is one; otherwise asked, and kept
    Renewed,   // asked again, and kept in place of the earlier answer
};

// Sends one request as QvsLib2IssueRequest does, or answers it from the kept
// answers. *recalled, when given, tells which. Askers of the same question
// with different `apart` values keep their answers apart.
QvsLib2Status Exchange(QvsLib2Request* request, Answer answer, bool* recalled = nullptr, uint8_t apart = 0);

// What the controller answered to `asked` answers `alsoAsked` as well.
void KeepAnswerAlsoFor(const QvsLib2Request& asked, const QvsLib2Request& alsoAsked);
// The asker found the answer unusable: the question goes out again next time.
void ForgetAnswerTo(const QvsLib2Request& asked, uint8_t apart = 0);
// Called for every request that is about to go to a controller.
void DropAnswersUnlessRead(const QvsLib2Request& request);
