# A transcript shows trace lines without the source line of their log point,
# so that a log point moved in its file changes no digest.
execute_process(COMMAND "${EXE}" --show vo/fixture/native-rib.json:10 OUTPUT_VARIABLE shown RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "walk_transcript --show failed: ${rc}")
endif()
if(NOT shown MATCHES "\ntrace [^\n]*_lvla_ocbgp:L ctx=CTX,Start\n")
  message(FATAL_ERROR "walk_transcript: no trace line of the entry point with its source line masked")
endif()
if(shown MATCHES "\ntrace [^\n]*:[0-9]+ ctx=")
  message(FATAL_ERROR "walk_transcript: a trace line keeps its source line")
endif()
