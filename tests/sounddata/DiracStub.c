/* Stand-in time-stretch libraries for the probe test; the entry points do
   nothing. The partial build leaves one out. */
void DiracCreateInterleaved(void) {}
void DiracSetProperty(void) {}
void DiracReset(void) {}
#ifndef DIRAC_PARTIAL
void DiracProcessInterleaved(void) {}
#endif
void DiracDestroy(void) {}
