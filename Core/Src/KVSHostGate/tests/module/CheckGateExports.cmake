# Checks a gate module's dynamic symbol table: the defined global symbols are exactly the nine exports,
# and no symbol is bound UNIQUE (a unique symbol would keep the module loaded after its last unload).
# Usage: cmake -DREADELF=<readelf> -DMODULE=<module file> -P CheckGateExports.cmake
execute_process(COMMAND "${READELF}" --dyn-syms -W "${MODULE}" OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${MODULE}")
endif()

set(expected acrxEntryPoint acrxGetApiVersion EnableORTOMode KVSInit KVSReInit KVSUnInit RestoreORTOMode
             SaveORTOMode testAG_SD)
set(exported "")
set(unique "")
string(REPLACE "\n" ";" lines "${table}")
foreach(line IN LISTS lines)
  # Num: Value Size Type Bind Vis Ndx Name
  string(REGEX MATCH "^ *[0-9]+: +[0-9a-f]+ +[0-9]+ +[A-Z_]+ +([A-Z_]+) +[A-Z_]+ +([A-Z0-9_]+) +([^ @]+)" row "${line}")
  if(NOT row)
    continue()
  endif()
  set(bind "${CMAKE_MATCH_1}")
  set(section "${CMAKE_MATCH_2}")
  set(name "${CMAKE_MATCH_3}")
  if(bind STREQUAL "UNIQUE")
    list(APPEND unique "${name}")
  endif()
  if(NOT section STREQUAL "UND" AND NOT bind STREQUAL "LOCAL")
    list(APPEND exported "${name}")
  endif()
endforeach()

list(SORT exported)
list(SORT expected)
if(unique)
  message(FATAL_ERROR "${MODULE}: UNIQUE symbols: ${unique}")
endif()
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "${MODULE}: exports ${exported}, expected ${expected}")
endif()
message(STATUS "${MODULE}: exactly the nine exports, no UNIQUE symbol")
