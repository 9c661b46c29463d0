// A library that loads but offers no string table.
extern "C" __attribute__((visibility("default"))) int KorvexSomethingElse() { return 1; }
