# End-to-end cases of whole tracking runs (steady and transient, forward and
# backward, each output mode, restart, generated locations, weak sinks, stop
# zone, endpoint filter).
