#pragma once

// True when the machine has a network connection: some network interface that
// is up and running, is not the loopback, and carries an address.
bool isInternetConnected();
