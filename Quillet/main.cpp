#include "Quillet/Quillet.h"

int main(int argc, char** argv) { return Quillet::Run(std::vector<std::string>(argv + 1, argv + argc)); }
