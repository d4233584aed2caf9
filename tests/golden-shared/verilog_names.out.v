module f(input wire a, input wire p1, input wire \module , output wire p1_2, output wire \out[0] , output wire g);
  wire p1_3 = a & p1;
  wire p2 = p1 & ~\module ;
  assign p1_2 = p1_3;
  assign \out[0]  = p1_3 | p2;
  assign g = (~a & \module ) | p2;
endmodule
