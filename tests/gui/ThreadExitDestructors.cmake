# cmake -DNM=<nm> -DPROGRAM=<exe> -P ThreadExitDestructors.cmake
# Fails when the Windows program links the runtime's thread-exit destructors, that is when some thread_local
# object has a destructor. That runtime runs such a destructor after the thread's storage of the object was
# freed: it faults while the thread ends, the runtime's lock of these destructors stays taken, and the program
# later hangs in its own exit (after a close while a solve ran, for one). Keep thread_local variables trivially
# destructible: a pointer to an object the thread owns on its stack does the same work.
execute_process(COMMAND "${NM}" "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${PROGRAM}")
endif()
if(NOT symbols MATCHES "[ \t]T[ \t]")
  message(FATAL_ERROR "${PROGRAM} has no symbol table to check")
endif()
if(symbols MATCHES "__cxa_thread_atexit")
  message(FATAL_ERROR "${PROGRAM} registers thread-exit destructors: a thread_local object has a destructor")
endif()
message(STATUS "no thread-exit destructors in ${PROGRAM}")
