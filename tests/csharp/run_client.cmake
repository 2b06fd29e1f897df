# ctest driver (cmake -P): seals tests/csharp/response.json with javax.crypto
# (SealResponse.java), compiles the binding a game copies
# (bindings/csharp/Vandrel.cs) with the client, and runs the client under
# Mono against the built libvandrel.so.
#   -DJAVA -DMCS -DMONO -DSOURCE_DIR -DBINDING -DWORK_DIR -DLIBRARY_DIR
cmake_minimum_required(VERSION 3.22)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(response "${SOURCE_DIR}/response.json")
run("sealing the response with javax.crypto" "${JAVA}" "${SOURCE_DIR}/SealResponse.java"
  0123456789abcdef "${response}")
set(sealed "${run_output}")
if(NOT sealed MATCHES "^([0-9a-f][0-9a-f])+$")
  message(FATAL_ERROR "javax.crypto gave no sealed text: ${sealed}")
endif()
run("compiling the C# client" "${MCS}" -warnaserror+ -nologo "-out:${WORK_DIR}/VandrelClient.exe"
  "${BINDING}" "${SOURCE_DIR}/VandrelClient.cs")
set(ENV{LD_LIBRARY_PATH} "${LIBRARY_DIR}")
run("the C# client" "${MONO}" --debug "${WORK_DIR}/VandrelClient.exe" "${sealed}" "${response}")
message(STATUS "${run_output}")
if(NOT run_output MATCHES "c# client: ok")
  message(FATAL_ERROR "the C# client did not say ok:\n${run_output}")
endif()
