-- pedido da mesa 5
INSERT INTO pedidotemp (cliente, garcon, produto, quantidade, obs) VALUES (5, 1, 10, 1.500, 'sem gelo; ''bem'' frio');
insert into PEDIDOTEMP ("CLIENTE", produto, quantidade, acrescimo, mesa, pessoas) values (5, 11, .0010, +0.5, null, '2')
