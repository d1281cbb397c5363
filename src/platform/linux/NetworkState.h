#pragma once

// Whether the system says the machine is online: Qt's network information when a backend for this
// desktop loads, else NetworkManager over the system bus; true when neither can tell, so that a request
// is tried and fails with its own message.
bool SystemReportsOnline();
