// Gives back everything the library holds: what each adapter's transport
// holds for it (the buffers the controller knows), then the library's
// objects and its context. The UEFI program does so before it re-attaches
// the controllers' own driver.
#pragma once

void QvsLib2Teardown();
