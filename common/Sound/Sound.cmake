# The live sound classes sit on the device layer.
if(TARGET korvex_common)
  get_target_property(_korvex_common_type korvex_common TYPE)
  if(_korvex_common_type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(korvex_common INTERFACE platform_sound)
  else()
    target_link_libraries(korvex_common PUBLIC platform_sound)
  endif()
endif()
