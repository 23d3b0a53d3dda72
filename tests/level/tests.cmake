# test sources of this folder
