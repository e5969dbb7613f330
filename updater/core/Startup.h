#pragma once
// The load of the main window without the window: settings, command line, product, check mode
// and the unattended start; and the window's two ways out.

#include <string>
#include <vector>

namespace updater {

// Today's date as check mode stores it: "yyyymmdd", local time.
std::string Today();

// The check's question for the product.
std::string CheckQuestion(int productIndex);

// Reads the settings and the arguments (argv[1..]) into the state; the steps of the load up to
// the product's choice. Does not run check mode or the update.
void LoadSettings(const std::vector<std::string>& arguments);

// The whole load: LoadSettings, then check mode ("CheckUpdates"), the run ("start"), and the
// header text and FromParent for the product.
void FormLoad(const std::vector<std::string>& arguments);

// "Avbryt"/"Fullfør", and the window closed.
[[noreturn]] void Command1Click();
[[noreturn]] void FormClosed();

}  // namespace updater
