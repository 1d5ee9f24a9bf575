// The core tests' ledger kit, compiled into the stock tests as it stands.
#include "core/ledgerkit.cpp"
