// Every test program takes the locale of its environment, as the programs do
// (QApplication sets it from LANG): under pt_BR.UTF-8 the C number format
// writes "4,00", so a protocol text formatted through it cannot pass unseen.
#include <clocale>

namespace {

[[maybe_unused]] const bool kLocaleDoAmbiente = std::setlocale(LC_ALL, "") != nullptr;

} // namespace
