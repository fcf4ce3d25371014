// The UEFI program gives everything back before it re-attaches the
// controller's own driver: the buffers the controller knows, then the
// library's objects and its context.
#pragma once

void QvsLib2Teardown();
