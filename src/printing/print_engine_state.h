// The print engine's record of whether the printer has been initialised.
// The rest of the engine (status, waiting, the error dialog) builds on it.
#pragma once

namespace printing {

struct PrintEngineState {
  // The printer has been initialised since start-up or since the last choice
  // of model or port. False at start-up.
  bool printerInitialised = false;

  // The next print job initialises the printer again. Called when a model or
  // a port is chosen and when the program ends.
  void forgetPrinterInit() { printerInitialised = false; }
};

}  // namespace printing
