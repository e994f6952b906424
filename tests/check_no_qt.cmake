# Fails when an executable in FILES loads a Qt library, or a static library in
# LIBRARIES refers to a Qt symbol. Run with cmake -P.
function(fail_on_match tool file pattern what)
  execute_process(COMMAND ${tool} ${file} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${tool} ${file} failed")
  endif()
  if(out MATCHES "${pattern}")
    message(FATAL_ERROR "${file} ${what} ${CMAKE_MATCH_1}")
  endif()
endfunction()

foreach(f ${FILES})
  fail_on_match(ldd ${f} "(libQt[^ ]*)" "loads")
endforeach()
foreach(lib ${LIBRARIES})
  fail_on_match("nm;-C;--undefined-only" ${lib} "[ \n]U (Q[A-Z][A-Za-z]*::[^\n]*|qt_[^\n]*)"
                "refers to")
endforeach()
message(STATUS "no Qt in ${FILES} ${LIBRARIES}")
